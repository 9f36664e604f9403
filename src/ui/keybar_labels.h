// The labels of the function-key bars: 188 texts of at most 6 characters, referred to by
// number from the keybar records. Numbers 0, 1 and 168 are empty.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorn {

inline constexpr int keybar_label_count = 188;
inline constexpr int keybar_label_width = 6;

inline constexpr std::array<std::string_view, keybar_label_count> keybar_labels = {
    "", "", "Help", "Edit", "Direct", "Area", "GoLast", "Asm", "Flags", "GoHdr", "Entry", "SegTbl",
    "ModRef", "OldHdr", "RsrTbl", "ResNam", "ImpNam", "EntTbl", "NonRes", "Text", "Hex", "Decode",
    "Prev", "Next", "Wrap", "Unwrap", "Mode", "LnFeed", "Search", "Files", "Quit", "Replac",
    "ReRead", "TabOff", "TabOn", "NextSr", "FilArg", "SavSta", "ReLoad", "Leave", "CR/LF", "CR",
    "LF", "NULL", "PutBlk", "Goto", "DatRef", "Header", "GetBlk", "Base", "Global", "Local",
    "FilBlk", "DelBlk", "Insert", "CpyBlk", "MovBlk", "Refer", "RefAny", "OpSize", "NextRf",
    "OrdLdr", "OrdOff", "OrdOn", "1byte", "Comand", "Size", "Clear", "ClrReg", "Exit", "Store",
    "Load", "Path", "Mark", "Delete", "MrkAll", "DelAll", "UnMark", "Undo", "Crypt", "Update",
    "Trunc", "CrySet", "ObjTbl", "Dir", "Unload", "Librar", "Custom", "Public", "Fixup", "Import",
    "Export", "Code", "Data", "EntDDB", "PagTbl", "FxPage", "ImpPrc", "FixRec", "Contrl", "V86API",
    "PMAPI", "Servic", "GoOvr", "Image", "NewExe", "NewHdr", "Hidden", "byName", "byExt", "byTime",
    "byOrd", "byDll", "Unsort", "Revers", "FilHis", "Filter", "FlName", "FlDll", "StaOff", "StaOn",
    "Home", "Drive", "A-Edit", "Gl/Loc", "RVA", "This", "Not", "Byte", "Word", "Dword", "Qword",
    "Pages", "PrvFil", "NxtFil", "recal0", "recal1", "recal2", "recal3", "PrtBlk", "CryBlk",
    "OffTbl", "GoCurs", "byOffs", "SecTbl", "GoLink", "GoInfo", "SymTbl", "PrgTbl", "GoErr",
    "SelfLd", "Alloc", "Start", "Owner", "Add", "Up", "Down", "Rename", "From 0", "Delay", "DLLs",
    "FailSr", "Loop", "SizeKb", "Table", "String", "Offset", "CodePg", "", "Info", "Even", "Odd",
    "NOPs", "Type", "Naked", "Select", "Trace", "Tls", "Jump", "Names", "AddNam", "Coment",
    "DisAsm", "Xor", "XorSet", "Shift", "Other", "Device"
};

// The number of a label by its text, found when compiling; an unknown text does not compile.
consteval std::uint8_t label_number(std::string_view text) {
  for (std::size_t i = 2; i < keybar_labels.size(); ++i)
    if (keybar_labels[i] == text) return static_cast<std::uint8_t>(i);
  throw "no keybar label with this text";
}

// The text of label `number`; empty for numbers outside the table.
constexpr std::string_view keybar_label(int number) {
  return number >= 0 && number < keybar_label_count ? keybar_labels[static_cast<std::size_t>(number)]
                                                    : std::string_view{};
}

}  // namespace vorn
