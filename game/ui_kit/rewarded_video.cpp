/*
 * Searches the engine for the video source on each call, caching nothing.
 */
#include "rewarded_video.h"

#include "tc/engine.h"

RewardedVideoSource* rewardedVideos(tc::Engine& engine) { return engine.findObjectOfType<RewardedVideoSource>(); }
