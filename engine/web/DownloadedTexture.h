#pragma once
// The image a finished request downloaded, decoded through the render module's PNG
// decoder. The byte cap of WebRequest::GetTexture holds before anything is read; here
// the header's size is checked against maxSize before the pixels are decoded.
#include "engine/render/Texture.h"
#include "engine/web/WebRequest.h"

#include <memory>
#include <string>

namespace engine::web {

// Null with `error` set when the request did not succeed or its body is not a PNG of at
// most maxSize pixels a side.
std::shared_ptr<render::Texture2D> DownloadedTexture(const WebRequest& request, std::string& error,
                                                     int maxSize = render::Texture2D::kDefaultMaxSize);

} // namespace engine::web
