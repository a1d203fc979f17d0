#pragma once
// A scripted network for tests: ads are ready when the test says so, and the one on screen
// stays up until the test ends it.
#include <map>
#include <vector>

#include "ad_network.h"

namespace ads {

class FakeAdNetwork : public AdNetwork {
 public:
  explicit FakeAdNetwork(std::string name = "fake") : name_(std::move(name)) {}

  std::string name() const override { return name_; }
  void load(AdFormat format) override { loads.push_back(format); }
  bool ready(AdFormat format) const override {
    auto it = ready_.find(format);
    return it != ready_.end() && it->second;
  }
  bool show(AdFormat format, Closed closed) override {
    if (showing_ || !ready(format)) return false;
    ready_[format] = false;
    shows.push_back(format);
    closed_ = std::move(closed);
    showing_ = true;
    return true;
  }
  bool showing() const override { return showing_; }
  bool end(AdResult result) override {
    if (!showing_) return false;
    showing_ = false;
    Closed c = std::move(closed_);
    closed_ = nullptr;
    if (c) c(result);
    return true;
  }
  void tick(float) override {}

  void setReady(AdFormat format, bool on = true) { ready_[format] = on; }

  std::vector<AdFormat> loads;  // every load asked for, in order
  std::vector<AdFormat> shows;  // every ad put on screen, in order

 private:
  std::string name_;
  std::map<AdFormat, bool> ready_;
  bool showing_ = false;
  Closed closed_;
};

}  // namespace ads
