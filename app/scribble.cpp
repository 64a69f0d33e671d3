#include "app/scribble.h"
