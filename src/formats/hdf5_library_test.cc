// The HDF5 library loaded by name: a whole table that works, or the loader's reason.
#if RERO_HAVE_HDF5

#include "formats/hdf5_library.h"

#include <gtest/gtest.h>

#include <string>

namespace rerorev {
namespace {

TEST(Hdf5Library, LoadsEveryFunctionAndTheIdentifiersItUses) {
  std::string why;
  const Hdf5Library* library = load_hdf5_library(&why);
  ASSERT_NE(library, nullptr) << why;
#define RERO_EXPECT_FOUND(name) EXPECT_NE(library->name, nullptr) << "H5" #name;
  RERO_HDF5_FUNCTIONS(RERO_EXPECT_FOUND)
#undef RERO_EXPECT_FOUND
  // The identifiers are the live ones: the library accepts them.
  const hid_t access = library->Pcreate(library->file_access);
  ASSERT_GE(access, 0);
  EXPECT_GE(library->Pclose(access), 0);
  EXPECT_EQ(library->Tget_size(library->native_double), sizeof(double));
  EXPECT_EQ(library->Tget_size(library->native_llong), sizeof(long long));
  EXPECT_EQ(library->Tget_class(library->c_string), H5T_STRING);
}

TEST(Hdf5Library, ALibraryThatCannotServeGivesTheLoadersReason) {
  struct Case {
    const char* name;
    const char* reason;  // a part of the loader's words
  };
  const Case cases[] = {
      {"librerorev-no-such-hdf5.so.0", "librerorev-no-such-hdf5.so.0"},
      {"libm.so.6", "H5open"},  // loads, but is another library
  };
  for (const Case& c : cases) {
    Hdf5Library table;
    std::string why;
    EXPECT_EQ(load_hdf5_library_from(c.name, &table, &why), nullptr) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
}

}  // namespace
}  // namespace rerorev

#endif
