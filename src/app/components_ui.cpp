#include "app/components_ui.h"
