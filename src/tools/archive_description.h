// The description a file brings along: the FILE_ID.DIZ (or DESC.SDI) at the
// top of an archive, read in memory and made into the text a file list holds.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// At most this many bytes of a description file are read; a longer one is
// no description of a file but something else, and gives none.
constexpr size_t DescriptionFileCap = 64 * 1024;

// A description file's bytes made into a file list's text: code page 437 as
// it is, CR LF and LF made CR, everything from a Ctrl-Z on and the blank
// lines at the end dropped, control bytes below 32 other than CR and ESC
// dropped, cut at DescriptionCapacity bytes. Nothing for a text with a NUL
// byte, one that is plainly binary, or one left empty.
std::optional<std::string> DescriptionText(std::string_view raw);

// The description inside the archive the DOS name names: its FILE_ID.DIZ,
// else its DESC.SDI (either in any letter case, at the top of the archive,
// a plain file). Nothing when the file is no archive the library reads, is
// damaged, encrypted or the description file too large, or holds neither
// name. Nothing is extracted to the disk and no failure goes further.
std::optional<std::string> ArchiveDescription(const std::string& dosName);
