#pragma once
// The DXF files of the test corpus, sorted.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/corpus.h"

// fuzz: the fuzzing crashers only (true) or every other file (false).
inline std::vector<std::string> corpusDxfFiles(bool fuzz) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  const fs::path root = quorvel::test::corpusDir() / "dxf";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool isFuzz = entry.path().parent_path().filename() == "libredwg-fuzz";
    if (ext == ".dxf" && isFuzz == fuzz) out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}
