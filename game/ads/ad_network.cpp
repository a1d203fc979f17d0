/*
 * Turns ad formats and results into lowercase words and reads a result word back by comparing it
 * with those same words.
 */
#include "ad_network.h"

namespace ads {

const char* formatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::Video:
      return "video";
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Native:
      return "native";
  }
  return "?";
}

const char* resultName(AdResult r) {
  switch (r) {
    case AdResult::Finished:
      return "finished";
    case AdResult::Skipped:
      return "skipped";
    case AdResult::Failed:
      return "failed";
  }
  return "?";
}

// The match is exact: "Finished" or an empty text gives false, and out then keeps its old value.
bool parseResult(const std::string& text, AdResult* out) {
  for (AdResult r : {AdResult::Finished, AdResult::Skipped, AdResult::Failed})
    if (text == resultName(r)) {
      *out = r;
      return true;
    }
  return false;
}

}  // namespace ads
