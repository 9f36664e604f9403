/*
 * Tests the key bar: the label table and its numbers, compact bars and the function keys they make
 * available, drawing numbers and labels at several screen widths, run-time changes to the view
 * bars, and read_key's handling of held modifiers. image_row reads one screen row back as raw
 * bytes through the test image helper, so the drawn row can be compared byte for byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/ui_hooks.h"
#include "ui/view_bars.h"
#include "ui_fixture.h"
#include "image_bytes.h"

namespace vorn {
namespace {

std::string image_row(int row) {
  std::string text;
  for (int col = 0; col < screen_cols; ++col) text += static_cast<char>(testing::image_byte(row, col));
  return text;
}

TEST(KeybarLabels, NumbersOfTheTable) {
  EXPECT_EQ(keybar_label(2), "Help");
  EXPECT_EQ(label_number("CodePg"), 167);
  // Number 168 has an empty label, between CodePg at 167 and Info at 169.
  EXPECT_EQ(keybar_label(168), "");
  EXPECT_EQ(label_number("Info"), 169);
  EXPECT_EQ(label_number("Device"), 187);
  // The mode menu's bar is built from these numbers.
  EXPECT_EQ(keybar_label(19), "Text");
  EXPECT_EQ(keybar_label(20), "Hex");
  EXPECT_EQ(keybar_label(21), "Decode");
  EXPECT_EQ(keybar_label(23), "Next");
  // Every label fits in six characters, which is the space each key gets after its two-cell number
  // in the drawn rows below.
  for (const std::string_view label : keybar_labels) EXPECT_LE(label.size(), 6u) << label;
}

TEST(Keybar, CompactBarMakesLabelledKeysAvailable) {
  // The labels land in the plain variant, and a zero label leaves its key unavailable. The last
  // list makes alt key index 4 available, while alt key 0 and ctrl key 4 stay unavailable.
  const Keybar bar = compact_bar({19, 20, 0, 23}, BarVariant::alt, {0, 0, 0, 0, 2});
  EXPECT_TRUE(function_key_available(bar, BarVariant::plain, 1));
  EXPECT_FALSE(function_key_available(bar, BarVariant::plain, 2));
  EXPECT_EQ(bar[BarVariant::plain].labels[3], 23);
  EXPECT_TRUE(function_key_available(bar, BarVariant::alt, 4));
  EXPECT_FALSE(function_key_available(bar, BarVariant::alt, 0));
  EXPECT_FALSE(function_key_available(bar, BarVariant::ctrl, 4));
}

struct BarDrawing {
  int columns;
  std::string row;
};

class KeybarScreen : public ::testing::TestWithParam<BarDrawing> {};

TEST_P(KeybarScreen, NumbersAndLabelsFitTheWidth) {
  // Every width shows the same ten keys in eight-cell slots. At 96 columns keys 11 and 12 are
  // added, and at 104 the eight cells left over are filled.
  testing::HeadlessConsole console({GetParam().columns, 25});
  draw_key_numbers();
  draw_keybar(&hex_bar_start, BarVariant::plain);
  EXPECT_EQ(image_row(24), GetParam().row);
  EXPECT_EQ(cell_address(24, 2)->attribute, 0x30);   // Help: available
  EXPECT_EQ(cell_address(24, 10)->attribute, 0x37);  // F2: not available
  EXPECT_EQ(cell_address(24, 1)->attribute, 0x07);   // key number
}

const std::string keys_1_to_10 =
    " 1Help   2       3       4Mode   5Goto   6       7Search 8Header 9Files 10Quit  ";

INSTANTIATE_TEST_SUITE_P(Widths, KeybarScreen,
                         ::testing::Values(BarDrawing{80, keys_1_to_10},
                                           BarDrawing{96, keys_1_to_10 + "11      12Names "},
                                           BarDrawing{104, keys_1_to_10 + "11      12Names " + std::string(8, '\xB1')}));

TEST(ViewBars, RunTimeChanges) {
  reset_view_bars();
  // These helpers take key numbers from 1, as the bar shows them, while the bars index their keys
  // from 0.
  const auto label = [](const Keybar& bar, BarVariant variant, int key) {
    return keybar_label(bar[variant].labels[static_cast<std::size_t>(key - 1)]);
  };
  const auto available = [](const Keybar& bar, BarVariant variant, int key) {
    return function_key_available(bar, variant, key - 1);
  };
  // reset_view_bars runs first so that no earlier test's changes remain. These checks show the
  // starting labels.
  EXPECT_EQ(label(decode_bar, BarVariant::ctrl, 1), "OpSize");
  EXPECT_EQ(label(decode_bar, BarVariant::alt, 11), "Naked");
  EXPECT_EQ(label(decode_bar, BarVariant::shift, 11), "");
  EXPECT_EQ(label(hex_bar, BarVariant::shift, 11), "Jump");
  EXPECT_FALSE(available(hex_bar, BarVariant::ctrl, 9));

  // These setters change hex_bar, decode_bar and text_bar in place, and every bar gains the same
  // ctrl keys for several files.
  set_several_files_named(true);
  set_address_label(false);
  set_tab_label(false);
  set_decode_leave_available(true);
  set_decode_pe_keys(true);
  for (const Keybar* bar : {&hex_bar, &decode_bar, &text_bar}) {
    EXPECT_EQ(label(*bar, BarVariant::ctrl, 9), "FilArg");
    EXPECT_EQ(label(*bar, BarVariant::ctrl, 11), "PrvFil");
    EXPECT_TRUE(available(*bar, BarVariant::ctrl, 12));
  }
  EXPECT_EQ(label(hex_bar, BarVariant::alt, 1), "Local");
  EXPECT_EQ(label(decode_bar, BarVariant::alt, 1), "Local");
  EXPECT_TRUE(available(hex_bar, BarVariant::alt, 1));
  EXPECT_EQ(label(text_bar, BarVariant::ctrl, 6), "TabOn");
  EXPECT_TRUE(available(decode_bar, BarVariant::alt, 10));
  EXPECT_TRUE(available(decode_bar, BarVariant::alt, 12));

  set_decode_pe_keys(false);
  set_decode_leave_available(false);
  // With the PE keys and the leave key turned off again, Alt-F1 and Alt-F10 leave the decode bar,
  // but Alt-F10 stays on the hex bar.
  EXPECT_FALSE(available(decode_bar, BarVariant::alt, 1));
  EXPECT_FALSE(available(decode_bar, BarVariant::alt, 10));
  EXPECT_TRUE(available(hex_bar, BarVariant::alt, 10));
  reset_view_bars();
  // reset_view_bars restores the changed bars to the labels of their start copies.
  EXPECT_EQ(hex_bar[BarVariant::ctrl].labels, hex_bar_start[BarVariant::ctrl].labels);
}

class KeyReads : public UiTest {
 protected:
  KeyReads() { install_ui_hooks(); }
};

TEST_F(KeyReads, ShowTheVariantOfTheHeldModifiersAndRefuseUnavailableKeys) {
  draw_key_numbers();
  console.keys("F2 Shift-F11 +Alt");
  // F2 is not available on the plain hex bar, so it is refused with one beep and read_key goes on
  // to return Shift-F11.
  EXPECT_EQ(read_key(&hex_bar_start), key::shift_f11);
  EXPECT_THROW(read_key(&hex_bar_start), InputExhausted);  // F2 refused, then Alt alone
  EXPECT_EQ(console.backend.beeps(), 1);
  // Alt is still held when the keys run out, so the bar shows its Alt layer, with Global on key 1.
  EXPECT_EQ(console.row(24).substr(0, 16), " 1Global 2      ");
}

// Releasing one of Ctrl and Alt closes the information screen, and the bar shows the layer of
// the modifier still held at once, before any other key.
TEST_F(KeyReads, AfterTheInformationScreenTheHeldModifiersLayerShows) {
  const struct {
    const char* keys;
    const char* bar;
  } cases[] = {
      {"+Ctrl +Alt -Alt", " 1       2       3Replac 4ReRead"},
      {"+Alt +Ctrl -Ctrl", " 1Global 2       3       4ReLoad"},
      {"+Ctrl +Alt -Alt -Ctrl", " 1Help   2       3       4Mode  "},
  };
  for (const auto& c : cases) {
    draw_key_numbers();
    console.keys(c.keys);
    EXPECT_THROW(read_key(&hex_bar_start), InputExhausted) << c.keys;
    // The third case releases both modifiers, so the plain layer returns with Help and Mode.
    EXPECT_EQ(console.row(24).substr(0, 32), c.bar) << c.keys;
  }
}

}  // namespace
}  // namespace vorn
