#include "app/language.h"

void ApplyLanguage(QWidget *) {}
