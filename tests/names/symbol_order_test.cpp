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
      {"_ZN4llvm5APInt4sdivERKS0_", "llvm::APInt::sdiv(llvm::APInt const&)", true},
      {"_ZN4llvm5APIntC2Ejmb", "llvm::APInt::APInt(unsigned int, unsigned long, bool)", true},
      {"_ZN4llvm5APIntD0Ev", "llvm::APInt::~APInt()", true},
      {"_ZNK4llvm5Value7getNameEv", "llvm::Value::getName() const", true},
      {"_ZNKR4llvm3Foo3getEv", "llvm::Foo::get() const &", true},
      {"_ZN4llvm2cl4ZeroE", "llvm::cl::Zero", true},
      {"_ZNK4llvm2cl4ZeroE", "llvm::cl::Zero const", true},
      {"_ZNSt8ios_base4InitC1Ev", "std::ios_base::Init::Init()", true},
      {"_ZL6helperv", "helper()", true},
      {"_Z5twicei", "twice(int)", true},
      {"_ZN4llvm3fooEPPKc", "llvm::foo(char const**)", true},
      {"_ZNK4llvm9StringRef4findEcm", "llvm::StringRef::find(char, unsigned long) const", true},
      {"_ZTVN4llvm4PassE", "vtable for llvm::Pass", true},
      {"_ZTISt9exception", "typeinfo for std::exception", true},
      {"_ZTSN4llvm6detail9PassModelINS_8FunctionEEE", "typeinfo name for llvm::detail::PassModel<llvm::Function>", true},
      {"_ZThn8_N4llvm4Pass5printEv", "non-virtual thunk to llvm::Pass::print()", true},
      {"_Z11AfterColourB5cxx11", "AfterColour[abi:cxx11]", true},
      {"_ZN12_GLOBAL__N_16helperEv", "(anonymous namespace)::helper()", true},
      {"_ZN4llvm5APIntaSERKS0_", "llvm::APInt::operator=(llvm::APInt const&)", true},
      {"_ZN4llvm3MapIiiEixERKi", "llvm::Map<int, int>::operator[](int const&)", true},
      // Substitutions: of a scope, of a type, of the library's abbreviations.
      {"_ZNSt6vectorIiSaIiEE9push_backERKi", "std::vector<int, std::allocator<int> >::push_back(int const&)", true},
      {"_ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC1ERKS4_",
       "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::basic_string(std::__cxx11::basic_string<char, "
       "std::char_traits<char>, std::allocator<char> > const&)",
       true},
      {"_ZN4llvm8DenseMapIPKvjNS_12DenseMapInfoIS2_vEEE4growEj",
       "llvm::DenseMap<void const*, unsigned int, llvm::DenseMapInfo<void const*, void> >::grow(unsigned int)", true},
      // Template arguments: literals, and a function template's return type written first.
      {"_ZN4llvm11SmallVectorIiLj4EE9push_backEi", "llvm::SmallVector<int, 4u>::push_back(int)", true},
      {"_ZN4llvm6EnableILin3EE3getEv", "llvm::Enable<-3>::get()", true},
      {"_ZN4llvm6detail3fooILb1ELi4ELNS_4KindE2EEEvv", "void llvm::detail::foo<true, 4, (llvm::Kind)2>()", true},
      {"_ZN4llvm3fooIiEEvT_", "void llvm::foo<int>(int)", true},
      {"_Z3fooIiEvT_", "void foo<int>(int)", true},
      {"_ZSt4swapIiEvRT_S1_", "void std::swap<int>(int&, int&)", true},
      {"_ZN4llvm4castINS_5ValueENS_4UserEEEPT_PT0_", "llvm::Value* llvm::cast<llvm::Value, llvm::User>(llvm::User*)", true},
      // A reference to a reference is one reference.
      {"_ZN4llvm11stable_sortIRNS_11SmallVectorIiLj16EEEEEvOT_",
       "void llvm::stable_sort<llvm::SmallVector<int, 16u>&>(llvm::SmallVector<int, 16u>&)", true},
      // Packs; an empty one takes its comma back and the bracket after it goes without a blank.
      {"_ZN4llvm13format_objectIJtmEEC2EPKctm",
       "llvm::format_object<unsigned short, unsigned long>::format_object(char const*, unsigned short, unsigned long)", true},
      {"_ZN4llvm3runERNS_15AnalysisManagerINS_6ModuleEJEEEi", "llvm::run(llvm::AnalysisManager<llvm::Module>&, int)", true},
      {"_ZN4llvm15AnalysisManagerINS_6ModuleEJEE5clearEv", "llvm::AnalysisManager<llvm::Module>::clear()", true},
      {"_ZN4llvm11PassManagerINS_6ModuleENS_15AnalysisManagerIS1_JEEEJEE3runERS1_RS3_",
       "llvm::PassManager<llvm::Module, llvm::AnalysisManager<llvm::Module>>::run(llvm::Module&, llvm::AnalysisManager<llvm::Module>&)",
       true},
      // Function types, bare and pointed at or referred to.
      {"_ZN4llvm7printerEPFvvEi", "llvm::printer(void (*)(), int)", true},
      {"_ZN4llvm8callbackERKSt8functionIFviEE", "llvm::callback(std::function<void (int)> const&)", true},
      {"_ZN4llvm3fooERFvRKNS_5ValueEE", "llvm::foo(void (&)(llvm::Value const&))", true},
      // Stops: a clone's suffix, what a pack expansion writes (maybe nothing), a function type
      // written around another, local names.
      {"_ZN4llvm3fooEv.cold", "llvm::foo()", false},
      {"_ZN4llvm20getBestSimplifyQueryINS_8FunctionEJEEEKNS_13SimplifyQueryERNS_15AnalysisManagerIT_JDpT0_EEERS1_",
       "llvm::SimplifyQuery const llvm::getBestSimplifyQuery<llvm::Function>(", false},
      {"_Z3zzzIJiEEvDpT_", "void zzz<int>(", false},
      {"_ZN4llvm5applyEPFPFvvEiE", "llvm::apply(", false},
      {"_ZN4llvm5applyEPPFviE", "llvm::apply(", false},
      {"_ZGVZ4mainE1x", "guard variable for ", false},
      // Member qualifiers on a name that is not a function's are written after it.
      {"_Z2T2NKR4llvm3Foo3getEv", "T2(llvm::Foo::get", false},
      {"_ZGVNK4llvm1xE", "guard variable for llvm::x", false},
      // "v" with parameters after it is a parameter of its own.
      {"_Z1fv1C", "f(void, C)", true},
      // A return type given by "J" is written before the name.
      {"_Z1JJN4llvm5APIntD0Ev", "", false},
      {"_Z1fPiRRRS_", "f(int*, ", false},
      {"_Z1fPKKlS0_", "f(", false},
      // A constructor named after the anonymous namespace is shown by that name.
      {"_ZN12_GLOBAL__N_1B4PassC2Ev", "(anonymous namespace)[abi:Pass]::(anonymous namespace)()", true},
      {"_ZN12_GLOBAL__N_1B4PassD2Ev", "(anonymous namespace)[abi:Pass]::~(anonymous namespace)()", true},
      // A substitution inside a scope may take the place of the parts before it.
      {"_ZlsRSoRKN4llv=Sm5APIntE", "operator<<(std::ostream&, ", false},
      {"_ZN1a1bSm1cE", "", false},
      // A name holding a mark or bracket is not taken for one.
      {"_Z1fR2a&", "f(", false},
      // An empty pack amid the arguments keeps its comma.
      {"_ZN1AIiJEcE1fEv", "", false},
      // A pack named outside an expansion stands for its first element alone.
      {"_Z1fIJicEEvT_", "void f<int, char>(", false},
      {"_ZN4llvm3fooEPFvviE", "llvm::foo(void (*)(void, int))", true},
      {"_ZZ4mainE5count", "", false},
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

TEST(DemangledStartTest, NamesNestedWithoutEndAreReadOnlyInPart) {
  for (const std::string_view wrapper : {"P", "RK", "NS_IS_"}) {
    std::string mangled = "_Z1f";
    for (int i = 0; i < 100000; ++i) mangled += wrapper;
    mangled += "i";
    const ReadStart read = start_of(mangled);
    EXPECT_EQ(read.text, "f(") << wrapper;
    EXPECT_FALSE(read.whole) << wrapper;
  }
  std::string long_parameters = "_Z1f";
  for (int i = 0; i < 1000; ++i) long_parameters += "i";
  std::string start;
  EXPECT_FALSE(append_demangled_start(long_parameters, start, 64));
  EXPECT_EQ(start.substr(0, 10), "f(int, int");
  EXPECT_GE(start.size(), 64U);
  EXPECT_LT(start.size(), 72U) << "reading stops at the first parameter past the length asked for";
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
