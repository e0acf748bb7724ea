#include "common/str_holder.h"
