#pragma once
// The kit's scene transitioner: covers the screen, switches scene, waits for the loaders of
// the new scene and uncovers. It moves by frames in the System time space, so pausing the
// game never stalls a transition. Its object is the cover, shown from the start of a fade-out
// to the end of a fade-in.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tc/object.h"

class OxLoader;

class OxTransitioner : public tc::Component {
 public:
  enum class FadeType { In = 0, Out = 1, Transition = 2 };

  FadeType fadeType = FadeType::In;   // direction of the current or last fade
  FadeType fadeState = FadeType::In;  // In, Out, or Transition while fading
  float fadeProgress = 0;             // 0 clear, 1 covered
  static constexpr float convergeFactor = 0.15f;
  std::optional<std::vector<std::shared_ptr<OxLoader>>> loaderList;
  int targetSceneId = -1;
  std::string targetSceneName;

  virtual void FadeToScene(int sceneId);
  virtual void FadeToScene(const std::string& sceneName);
  virtual void SetToIn();
  virtual void SetToOut();
  virtual void FadeIn();
  virtual void FadeOut();
  virtual void OnFadedIn();
  virtual void OnFadedOut();
  virtual void ExecuteSceneSwitch();
  virtual void OnSceneSwitched();
  virtual void OnLoadUpdate() {}
  virtual void LoaderIn();
  virtual void OnLoaderIn();
  virtual void LoaderOut();
  virtual void OnLoaderOut();
  // Drawing hook, called with the current fadeProgress.
  virtual void Render() {}

  void CheckForLoad();
  void RunLoad();
  void Run();
  void AddLoader(std::shared_ptr<OxLoader> loader);
  float LoadProgress() const;

  void awake() override;
  void onDestroy() override;

 private:
  void show(bool on);
  int listener_ = 0;
};
