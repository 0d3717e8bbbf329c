// A suite named after another file: the check of the suites' names refuses it.
TEST(Sweep, ReadsTheFile) {}
