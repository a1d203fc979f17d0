#pragma once
// The platform services the game talks to through interfaces of its own: advertisements (the
// house network) and reminder notifications (systemd user timers on the player's own desktop,
// the reminder file elsewhere).
namespace tc {
class Engine;
struct AppOptions;

void installAdsAndReminders(Engine& engine, const AppOptions& options);

}  // namespace tc
