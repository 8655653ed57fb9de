// Whether a name found on the host can be a DOS file name: what the BBS can
// list and a DOS program can open.
#pragma once
#include <string_view>

// A name of one to eight characters, optionally a dot and one to three more,
// of the characters DOS allows in names (letters, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~), and no device name (CON, NUL, COM1...).
// Bytes above 127 are refused: a Linux name spells them in UTF-8, which no
// DOS code page reads as the same characters.
bool IsDosFileName(std::string_view name);
