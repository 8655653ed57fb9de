// The pop-up list of single-file kinds that the protocol, user and
// application manager puts a pane on.
#pragma once
#include <cstdint>
#include <span>

// The kinds offered, in their order on the list: the BBS's four files, then,
// with the add-on, its three.
std::span<const uint8_t> ChooserKinds();

// Shows the list over the pane whose lines start at `column` and returns the
// kind picked with Enter, or `currentKind` after Esc. Leaves the pane and the
// screen as they were.
uint8_t KindChooser(uint8_t currentKind, uint8_t column);
