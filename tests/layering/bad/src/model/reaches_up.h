// A model header that reaches up into a shell: the layering check must refuse it.
#include "analysis_mode/shell.h"
