#pragma once
// Pictures drawn by code for the engine demo, so it looks tidy with no art on disk.
#include <memory>

#include "tc/texture.h"
#include "tc/types.h"

namespace tc::demo_art {

// A toy crate: rounded, shaded, with a stud on top. Square, `size` pixels.
std::shared_ptr<Texture> crate(Color base, int size = 128);
// A rounded panel with a border, w x h pixels.
std::shared_ptr<Texture> panel(int w, int h, float radius, Color fill, Color border, float borderWidth);

}  // namespace tc::demo_art
