#pragma once
// The on-screen debug overlay: the latest log lines, newest first, and a frame-rate counter.
// Tapping the backer shows or hides the lines.
#include <string>
#include <vector>

#include "tc/object.h"
#include "tc/ui.h"

class OxDebugCanvas : public tc::Component {
 public:
  tc::Ref<tc::Text> textField;
  tc::Ref<tc::Text> fpsTextField;
  tc::Ref<tc::UIRect> backer;

  std::vector<std::string> _TextList;
  int maxSize = 30;
  bool isHidden = true;
  float updateInterval = 0.5f;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;

  void Add(const std::string& value);
  void Display();
  void ShowCanvas();
  void HideCanvas();
  void ToggleCanvas();

  void start() override;
  void update() override;
};
