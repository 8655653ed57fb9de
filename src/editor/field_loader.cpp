// Field-description files lie beside the program and are only ever read.
#include "editor/field_loader.h"

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "terminal/video.h"
#include "bbsdata/installation.h"

std::vector<FieldDescriptor> LoadFieldDescriptionFile(const ShortString& name) {
  DosFile f;
  ShortString path = ProgramDir + name;
  // Opened for reading only: an installed program's data files need not be
  // writable by the operator who runs it.
  if (OpenFile(f, path, OpenMode::ReadDenyNone, FieldDescriptorSize) != 0) {
    ClrScr();
    ThrowQuietExit("file not found (.dat) " + HostPath(path));
  }
  uint64_t bytes = FileSizeBytes(f);
  uint64_t count = bytes / FieldDescriptorSize;
  if (count == 0 || bytes % FieldDescriptorSize != 0) {
    CloseFile(f);
    ThrowRunTimeError(DosErr::ReadFault, "reading", path);
  }
  if (count > MaxFieldDescriptors) count = MaxFieldDescriptors;
  std::vector<uint8_t> block(size_t(count) * FieldDescriptorSize);
  SeekRecord(f, 0);
  if (BlockRead(f, block.data(), uint32_t(count)) != count) {
    CloseFile(f);
    ThrowRunTimeError(DosErr::ReadFault, "reading", path);
  }
  CloseFile(f);
  std::vector<FieldDescriptor> fields;
  fields.reserve(size_t(count));
  for (uint64_t k = 0; k < count; ++k) fields.push_back(DecodeFieldDescriptor(&block[size_t(k) * FieldDescriptorSize]));
  return fields;
}
