#include "app/framework/testing/Fakes.h"
