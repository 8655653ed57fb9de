// The BBS's record types, byte for byte, with the fields the program uses.
#pragma once
#include <algorithm>
#include <string_view>
#include "bbsdata/record_bytes.h"

// FILEGRP.EZY and MSGGRP.EZY
struct GroupRecord : RecordBytes<48> {
  // Zero-terminated at the start; a name without terminator stays inside the record.
  ShortString groupName() const { return ZStr(0, 48); }
  // Cuts the name to 30 characters so that the zero lands at byte 30 at the latest, although
  // groupName() looks for it through all 48 bytes. What lies behind the zero keeps its old
  // content.
  void setGroupName(const ShortString& s) { SetZStr(0, 31, s); }
};
using FileGroupRecord = GroupRecord;
using MessageGroupRecord = GroupRecord;

// FILES.EZY
struct FileAreaRecord : RecordBytes<128> {
  ShortString areaName() const { return Str(0, 30); }
  // A shorter name leaves the tail of the old one in the field; readers stop at the length byte,
  // but a comparison of whole records would still see it.
  void setAreaName(const ShortString& s) { SetStr(0, 30, s); }
  static constexpr size_t GroupNumbersAt = 34, PathNumberAt = 41;
  // The index is not checked: i = 3 reads byte 37, and a larger one reads into whatever follows
  // the four numbers.
  uint8_t groupNumber(int i) const { return Byte(GroupNumbersAt + size_t(i)); }  // i = 0..3
  void setGroupNumber(int i, uint8_t g) { SetByte(GroupNumbersAt + size_t(i), g); }
  uint16_t pathNumber() const { return Word(PathNumberAt); }
  void setPathNumber(uint16_t n) { SetWord(PathNumberAt, n); }
};

// FILEPATH.EZY
struct FilePathRecord : RecordBytes<256> {
  static constexpr size_t PathTextAt = 0, PathFlagsAt = 145;
  // Length byte at 0 and text in 1..60, so the next string can start at 61. An empty text is what
  // marks a path record as free.
  ShortString pathText() const { return Str(0, 60); }
  void setPathText(const ShortString& s) { SetStr(0, 60, s); }
  ShortString filesBbsName() const { return Str(61, 60); }
  void setFilesBbsName(const ShortString& s) { SetStr(61, 60, s); }
  // The record carries its own number, so a plain byte copy into another slot would keep the old
  // one; the OwnPathNumber copy rule exists for this.
  uint16_t ownNumber() const { return Word(133); }
  void setOwnNumber(uint16_t n) { SetWord(133, n); }
  uint8_t pathFlags() const { return Byte(PathFlagsAt); }
  void setPathFlags(uint8_t f) { SetByte(PathFlagsAt, f); }
  // Tests bit 0 alone: flags 3 give true, flags 2 give false.
  bool onCdRom() const { return (pathFlags() & 1) != 0; }
};

// FLHnnnnn.BBS, one per file of an area
struct FileHeaderRecord : RecordBytes<128> {
  // The flags are independent bits of one byte: 0x24 is both deleted and offline.
  static constexpr uint8_t DeletedBit = 0x20;
  static constexpr uint8_t OfflineBit = 0x04;
  // Signed 32 bits, so a stored value of 2^31 or more comes back negative.
  int32_t textOffset() const { return Long(0); }
  void setTextOffset(int32_t v) { SetLong(0, v); }
  // A word can say up to 65535, far more than DescriptionCapacity, so a reader with a buffer of
  // that size has to limit it first.
  uint16_t textLength() const { return Word(4); }
  void setTextLength(uint16_t v) { SetWord(4, v); }
  uint8_t entryFlags() const { return Byte(6); }
  // Replaces the whole byte. To change one flag, combine it with entryFlags(), as in entryFlags()
  // | DeletedBit; otherwise the offline bit and the rest are lost.
  void setEntryFlags(uint8_t v) { SetByte(6, v); }
  bool deleted() const { return (entryFlags() & DeletedBit) != 0; }
  bool offline() const { return (entryFlags() & OfflineBit) != 0; }
  ShortString fileName() const { return Str(7, 12); }
  // The name without a copy (its length byte trusted no further than 12).
  std::string_view fileNameView() const {
    // Points into this record's own bytes, so it is valid only while the record lives and is not
    // overwritten, for instance by the next block read into the same buffer. A length byte of 200
    // gives 12 characters.
    return {reinterpret_cast<const char*>(data() + 8), std::min<size_t>(Byte(7), 12)};
  }
  void setFileName(const ShortString& s) { SetStr(7, 12, s); }
  // The name's length byte and 12 characters fill 7..19, which puts the path number directly
  // behind them.
  static constexpr size_t PathNumberAt = 20, UploaderAt = 35;
  uint16_t pathNumber() const { return Word(PathNumberAt); }
  void setPathNumber(uint16_t n) { SetWord(PathNumberAt, n); }
  int32_t fileSize() const { return Long(22); }
  void setFileSize(int32_t v) { SetLong(22, v); }
  uint16_t fileDate() const { return Word(26); }
  void setFileDate(uint16_t v) { SetWord(26, v); }
  ShortString uploader() const { return Str(UploaderAt, 35); }
  void setUploader(const ShortString& s) { SetStr(UploaderAt, 35, s); }
};

// MESSAGES.EZY
struct MessageAreaRecord : RecordBytes<272> {
  ShortString areaName() const { return Str(0, 30); }
  void setAreaName(const ShortString& s) { SetStr(0, 30, s); }
};

// MHnnnnn.BBS
struct MessageHeaderRecord : RecordBytes<186> {
  uint8_t headerFlags() const { return Byte(30); }
  void setHeaderFlags(uint8_t v) { SetByte(30, v); }
  // Deleted is bit 0 here, not the 0x20 of a file header, so the two masks must not be mixed.
  bool deleted() const { return (headerFlags() & 1) != 0; }
  // The longest subject ends at 113 + 72 = 185, the last byte of the record.
  ShortString subject() const { return Str(113, 72); }
  void setSubject(const ShortString& s) { SetStr(113, 72, s); }
};

// USERS.BBS
struct UserRecord : RecordBytes<128> {
  ShortString userName() const { return Str(0, 35); }
  void setUserName(const ShortString& s) { SetStr(0, 35, s); }
  // Starts right behind the name, whose 35 characters end at byte 35.
  ShortString detailText() const { return Str(36, 35); }
  void setDetailText(const ShortString& s) { SetStr(36, 35, s); }
  uint16_t detailNumber() const { return Word(88); }
  void setDetailNumber(uint16_t v) { SetWord(88, v); }
};

// USERSEXT.BBS: opaque outside the record editor
struct UserExtRecord : RecordBytes<320> {};

// PROTOCOL.EZY
struct ProtocolRecord : RecordBytes<478> {
  ShortString protocolName() const { return Str(0, 15); }
  void setProtocolName(const ShortString& s) { SetStr(0, 15, s); }
};

// LIMITS.EZY
struct LimitRecord : RecordBytes<128> {
  uint16_t listNumber() const { return Word(21); }
  void setListNumber(uint16_t v) { SetWord(21, v); }
};

// TODAY.BBS and LASTCALL.PV
struct CallerRecord : RecordBytes<128> {
  // The length byte is at 1, not 0; byte 0 is left untouched by the setter.
  ShortString callerName() const { return Str(1, 35); }
  void setCallerName(const ShortString& s) { SetStr(1, 35, s); }
};

// The add-on's VX-APPL.BBS, VX-kick.BBS and VX-one.dat
struct AddOnApplRecord : RecordBytes<700> {
  ShortString listName() const { return Str(39, 25); }
  void setListName(const ShortString& s) { SetStr(39, 25, s); }
};
struct AddOnKickRecord : RecordBytes<500> {
  ShortString listName() const { return Str(36, 20); }
  void setListName(const ShortString& s) { SetStr(36, 20, s); }
};
struct AddOnOneRecord : RecordBytes<182> {
  // 60 characters from 122 on end at 181, exactly the record's last byte.
  ShortString listName() const { return Str(121, 60); }
  void setListName(const ShortString& s) { SetStr(121, 60, s); }
};

// Arrays of these structs are filled straight from file blocks, so each must be exactly as long as
// its file record. A data member or virtual function added to one would shift every record after
// the first; these checks stop the build instead.
static_assert(sizeof(GroupRecord) == 48);
static_assert(sizeof(FileAreaRecord) == 128);
static_assert(sizeof(FilePathRecord) == 256);
static_assert(sizeof(FileHeaderRecord) == 128);
static_assert(sizeof(MessageAreaRecord) == 272);
static_assert(sizeof(MessageHeaderRecord) == 186);
static_assert(sizeof(UserRecord) == 128);
static_assert(sizeof(UserExtRecord) == 320);
static_assert(sizeof(ProtocolRecord) == 478);
static_assert(sizeof(LimitRecord) == 128);
static_assert(sizeof(CallerRecord) == 128);
static_assert(sizeof(AddOnApplRecord) == 700);
static_assert(sizeof(AddOnKickRecord) == 500);
static_assert(sizeof(AddOnOneRecord) == 182);

// The program holds at most this many description bytes of one file entry.
constexpr size_t DescriptionCapacity = 2048;
