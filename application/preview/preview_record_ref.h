#pragma once
// The record a preview shows: its catalog and its record, as the catalog
// window passes records around.

struct PreviewRecordRef {
  long catalogId = 0;
  long recordId = 0;
  bool operator==(const PreviewRecordRef&) const = default;
};
