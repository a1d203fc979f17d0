#pragma once
// Key strings of the player data file and of the lives in the settings store. They live with
// the configuration and are written to disk, so they never change.
#include "configuration.h"

using DataKeys = Configuration;
