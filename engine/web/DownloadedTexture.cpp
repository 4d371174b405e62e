/*
 * Turns a finished, successful request into a texture, or passes on why there is none.
 */
#include "engine/web/DownloadedTexture.h"

namespace engine::web {

std::shared_ptr<render::Texture2D> DownloadedTexture(const WebRequest& request, std::string& error, int maxSize) {
    if (!request.isDone() || request.result() != WebRequestResult::Success) {
        // A request still running has no error text yet, hence the fallback.
        error = request.error().empty() ? "The request has no image" : request.error();
        return nullptr;
    }
    auto texture = std::make_shared<render::Texture2D>();
    if (!texture->LoadImage(request.downloadData(), error, maxSize)) return nullptr;
    return texture;
}

} // namespace engine::web
