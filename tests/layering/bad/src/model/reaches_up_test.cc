// A model test that reaches up into a shell: the layering check refuses it too.
#include "analysis_mode/shell.h"
