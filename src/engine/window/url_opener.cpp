/*
 * Installs a callback that hands each address to SDL_OpenURL and logs SDL's error text when that
 * returns nonzero.
 */
#include "engine/window/url_opener.h"

#include <SDL_misc.h>
#include <SDL_error.h>

#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace engine {

void InstallSdlUrlOpener() {
    Application::SetUrlOpener([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("Cannot open address " + url + ": " + SDL_GetError());
    });
}

}  // namespace engine
