#pragma once
// What the game asks of an advertising network, whoever serves it: load an ad of a format,
// say whether one is ready, show it, and tell how it ended. Loads are asynchronous (they finish
// or fail in a later frame), and a shown ad reports exactly once when it closes.
#include <functional>
#include <string>

namespace ads {

enum class AdFormat { Interstitial, Rewarded, Video, Banner, Native };
// Finished: watched to the end (a rewarded format pays). Skipped: closed early. Failed: the
// network could not play it.
enum class AdResult { Finished, Skipped, Failed };

const char* formatName(AdFormat f);
const char* resultName(AdResult r);
// "finished", "skipped", "failed"; false when the text is none of them.
bool parseResult(const std::string& text, AdResult* out);

class AdNetwork {
 public:
  using Closed = std::function<void(AdResult)>;
  using LoadFailed = std::function<void(AdFormat, const std::string& why)>;

  virtual ~AdNetwork() = default;
  virtual std::string name() const = 0;
  // Starts loading one ad of the format, unless one is loaded or on its way.
  virtual void load(AdFormat format) = 0;
  virtual bool ready(AdFormat format) const = 0;
  // Shows the loaded ad; false (and nothing shown, `closed` never called) when none is ready or
  // another ad is on screen.
  virtual bool show(AdFormat format, Closed closed) = 0;
  // An ad of this network is on screen.
  virtual bool showing() const = 0;
  // Ends the ad on screen as if it had ended that way (the driver, tests); false when none is up.
  virtual bool end(AdResult result) = 0;
  // Advances loads and the ad on screen by real (unscaled) time: the game's own clock stands
  // still while a video is up.
  virtual void tick(float unscaledSeconds) = 0;

  // Told when a load fails ("no fill", missing art).
  LoadFailed onLoadFailed;
};

}  // namespace ads
