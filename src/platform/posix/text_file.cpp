/*
 * Reads text bytewise through a heap-allocated stdio handle, where byte 26 and the physical end
 * both count as the end.
 */
#include <cstdio>
#include <string>

#include "platform/file_services.h"

struct TextFile {
  std::FILE* stream;
};

TextFile* OpenTextFile(std::string_view name) {
  std::FILE* stream = std::fopen(std::string(name).c_str(), "rb");
  if (!stream) return nullptr;
  return new TextFile{stream};
}

unsigned char ReadTextChar(TextFile* file) {
  const int c = std::fgetc(file->stream);
  return c == EOF ? 26 : static_cast<unsigned char>(c);
}

bool TextFileAtEnd(TextFile* file) {
  // Reads ahead one byte and puts it back, so asking repeatedly consumes nothing.
  const int c = std::fgetc(file->stream);
  if (c == EOF) return true;
  std::ungetc(c, file->stream);
  return c == 26;
}

void CloseTextFile(TextFile* file) {
  if (!file) return;
  std::fclose(file->stream);
  delete file;
}
