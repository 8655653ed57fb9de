// Every file of an installation as bytes, for tests that check that an
// operation changed exactly what it should and nothing else.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// Relative host path ("FILEBASE/AREA1/FLH00003.BBS") to content.
using FileSnapshot = std::map<std::string, std::string>;

FileSnapshot TakeSnapshot(const std::string& hostDir);
// "" when equal, else a description of the first few differences.
std::string SnapshotDifference(const FileSnapshot& expected, const FileSnapshot& actual);

// Record `index` of `size` bytes of a file in the snapshot ("" past its end,
// the part that exists for a half record).
std::string RecordOf(const FileSnapshot& s, const std::string& file, size_t index, size_t size);
// Stores a record, extending the file with zero bytes up to it when needed.
void PutRecord(FileSnapshot& s, const std::string& file, size_t index, const std::string& bytes);
std::string Zeros(size_t n);
uint16_t WordAt(const std::string& record, size_t offset);
std::string WithWord(std::string record, size_t offset, uint16_t value);
std::string WithByte(std::string record, size_t offset, uint8_t value);
// Relative name of an area's file list files.
std::string HeaderFileOf(int area);
std::string TextFileOf(int area);
