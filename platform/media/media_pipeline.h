#pragma once
// For the code that builds engine pipelines itself (sound fields, decoding,
// writing): a pipeline from its description, null (and the engine's reason in
// *error, when given) when it does not parse. Only numbers and setting texts
// go into descriptions; paths and URIs are set as properties.

#include <gst/gst.h>

#include <string>

namespace media {

GstElement* mdaLaunch(const std::string& description, std::string* error = nullptr);

}  // namespace media
