/*
 * Looks the promotion source up in the engine on each call and keeps no pointer between calls.
 */
#include "promotions.h"

#include "tc/engine.h"

PromotionSource* promotions(tc::Engine& engine) { return engine.findObjectOfType<PromotionSource>(); }
