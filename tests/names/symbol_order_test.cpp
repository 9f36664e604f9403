// The start of a demangled text read from the mangled name, checked against the C++ runtime's
// demangler, and the names menu's order of a C++ program's symbols checked against sorting
// their whole shown texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "built_programs.h"
#include "exe/executable_hooks.h"
#include "exe/executable_state.h"
#include "names/demangled_start.h"
#include "names/name_entry.h"
#include "names/name_lookup.h"
#include "names/symbol_names.h"
#include "records/file_ring.h"
#include "temp_files.h"
#include "viewer_session.h"

namespace vorn {
namespace {

struct ReadStart {
  std::string text;
  bool whole = false;
};

ReadStart start_of(std::string_view mangled) {
  ReadStart read;
  read.whole = append_demangled_start(mangled, read.text);
  return read;
}

// What the reading promises: its text starts the demangled one, and is all of it when whole.
void expect_true_start(std::string_view mangled) {
  const ReadStart read = start_of(mangled);
  const std::string demangled = demangled_name(mangled);
  EXPECT_TRUE(demangled.starts_with(read.text)) << mangled << ": \"" << read.text << "\" is not how \"" << demangled << "\" starts";
  if (read.whole) {
    EXPECT_EQ(read.text, demangled) << mangled;
  }
}

TEST(DemangledStartTest, CommonFormsReadAsTheDemanglerShowsThem) {
  struct Case {
    std::string_view mangled;
    std::string_view start;
    bool whole;
  };
  constexpr Case cases[] = {
      {"_ZN4llvm5APInt4sdivERKS0_", "llvm::APInt::sdiv(", false},
      {"_ZN4llvm5APIntC2Ejmb", "llvm::APInt::APInt(", false},
      {"_ZN4llvm5APIntD0Ev", "llvm::APInt::~APInt()", true},
      {"_ZNK4llvm5Value7getNameEv", "llvm::Value::getName() const", true},
      {"_ZN4llvm2cl4ZeroE", "llvm::cl::Zero", true},
      {"_ZNSt8ios_base4InitC1Ev", "std::ios_base::Init::Init()", true},
      {"_ZL6helperv", "helper()", true},
      {"_Z5twicei", "twice(", false},
      {"_ZTVN4llvm4PassE", "vtable for llvm::Pass", true},
      {"_ZTISt9exception", "typeinfo for std::exception", true},
      {"_ZTSN4llvm6detail9PassModelINS_8FunctionEEE", "typeinfo name for llvm::detail::PassModel", false},
      {"_Z11AfterColourB5cxx11", "AfterColour", false},
      {"_ZN4llvm3fooEv.cold", "llvm::foo(", false},
      // A function name with template arguments has its return type in front: nothing known.
      {"_ZN4llvm3fooIiEEvT_", "", false},
      {"_Z3fooIiEvT_", "", false},
      {"_ZN4llvm11SmallVectorIiLj4EE9push_backEi", "", false},
      {"_ZZ4mainE5count", "", false},
      {"_ZN4llvm5APIntaSERKS0_", "", false},
      {"_ZN99toolongE", "", false},
      {"_Z", "", false},
      {"main", "", false},
  };
  for (const Case& each : cases) {
    const ReadStart read = start_of(each.mangled);
    EXPECT_EQ(read.text, each.start) << each.mangled;
    EXPECT_EQ(read.whole, each.whole) << each.mangled;
    if (each.mangled.starts_with("_Z")) {
      expect_true_start(each.mangled);
    }
  }
}

// Many kinds of C++ names: overloads, constructors and destructors, const members, operators,
// templates, the standard library's, data, vtables, names that differ only in case.
constexpr std::string_view cpp_source = R"(#include <map>
#include <string>
#include <vector>
namespace space {
struct Shape {
  Shape(int side) : side_(side) {}
  virtual ~Shape() {}
  virtual int area() const { return side_ * side_; }
  int scale(int by) { return side_ *= by; }
  int scale(double by) { return side_ = static_cast<int>(side_ * by); }
  int scale(const Shape& other) { return side_ *= other.side_; }
  Shape& operator=(const Shape& other) { side_ = other.side_; return *this; }
  int side_;
};
struct Square : Shape { Square() : Shape(2) {} int area() const override { return 4; } };
template <typename T> T biggest(const std::vector<T>& all) { T best{}; for (const T& one : all) if (best < one) best = one; return best; }
int Counter = 1;
int counter = 2;
std::map<std::string, int> table;
int lookup(const std::string& key) { return table[key]; }
int lookup(const char* key, int fallback) { return key != nullptr ? fallback : 0; }
int Lookup(long key) { return static_cast<int>(key); }
}
int main(int argc, char** argv) {
  space::Square square;
  space::Shape shape(argc);
  shape = square;
  std::vector<int> numbers{argc, 2};
  std::vector<std::string> words{argv[0]};
  return space::biggest(numbers) + static_cast<int>(space::biggest(words).size()) + shape.scale(2) + shape.scale(1.5) +
         shape.scale(square) + space::lookup(argv[0]) + space::lookup(argv[0], 1) + space::Lookup(argc) + square.area();
}
)";

class SymbolOrderTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string path = testing::build_program(dir, "shapes", "shapes.cpp", cpp_source, "g++", "-O0 -fPIE -pie");
  testing::ViewerSession session{{120, 40}, path};

  void SetUp() override {
    install_executable_formats();
    install_names();
    detect_open_file(current_file());
  }
  void TearDown() override {
    forget_symbol_texts();
    if (raw_symbol_names()) toggle_raw_symbol_names();
  }

  // The order of the menu found the plain way: every shown text made whole and compared.
  std::vector<std::string> texts_sorted_whole() {
    std::vector<std::string> texts;
    for (const FileSymbol& symbol : open_file_symbols().by_address()) {
      const char* raw = open_file_symbols().text(symbol);
      texts.push_back(raw_symbol_names() ? std::string(raw) : demangled_name(raw));
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& left, const std::string& right) { return compare_name_texts(left, right) < 0; });
    return texts;
  }

  std::vector<std::string> texts_in_menu_order() {
    std::vector<std::string> texts;
    for (const FileSymbol* symbol : symbols_by_text()) texts.emplace_back(symbol_text(*symbol));
    return texts;
  }
};

TEST_F(SymbolOrderTest, EveryNameOfAProgramReadsAsATrueStart) {
  int mangled = 0;
  for (const FileSymbol& symbol : open_file_symbols().by_address()) {
    const std::string_view raw = open_file_symbols().name(symbol);
    if (!raw.starts_with("_Z")) continue;
    ++mangled;
    expect_true_start(raw.substr(0, std::min(raw.find('@'), raw.size())));
  }
  EXPECT_GT(mangled, 50) << "the program has C++ names of many kinds";
}

TEST_F(SymbolOrderTest, TheMenusOrderIsThatOfTheWholeTexts) {
  EXPECT_EQ(texts_in_menu_order(), texts_sorted_whole()) << "demangled";
  toggle_raw_symbol_names();
  EXPECT_EQ(texts_in_menu_order(), texts_sorted_whole()) << "raw";
  toggle_raw_symbol_names();
  forget_symbol_texts();
  symbol_text(open_file_symbols().by_address().back());  // one text made before the order
  EXPECT_EQ(texts_in_menu_order(), texts_sorted_whole()) << "demangled, with a text already made";
}

}  // namespace
}  // namespace vorn
