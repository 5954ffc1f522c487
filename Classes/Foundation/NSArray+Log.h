#pragma once

// Arrays and dictionaries share one description function: a JSON value knows which it is.
#include "Classes/Foundation/NSDictionary+Log.h"
