#include "framework/testing/Fakes.h"
