// A model header that reaches up into a shell: the layering check must refuse it.
#include "cli/shell.h"
