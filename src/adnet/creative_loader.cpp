#include "adnet/creative_loader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "engine/render/texture.h"

namespace adnet {
namespace {

DecodeResult DecodeNow(const Creative& creative, const std::filesystem::path& assetDirectory) {
    DecodedCreative decoded{creative, {}};
    for (const std::string& picture : creative.pictures) {
        auto texture = engine::Texture::FromFile(assetDirectory / picture);
        if (!texture) return engine::Error{"damaged file: " + texture.ErrorText()};
        auto frame = std::make_shared<engine::UiTexture>();
        frame->width = texture->Width();
        frame->height = texture->Height();
        frame->rgba = texture->Pixels();
        decoded.frames.push_back(std::move(frame));
    }
    return decoded;
}

class Worker {
public:
    Worker() : m_thread([this](std::stop_token stop) { Run(stop); }) {}
    ~Worker() {
        m_thread.request_stop();
        m_wake.notify_all();
    }

    void Post(std::packaged_task<DecodeResult()> task) {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

private:
    void Run(std::stop_token stop) {
        while (true) {
            std::packaged_task<DecodeResult()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, stop, [&] { return !m_tasks.empty(); });
                if (m_tasks.empty()) return;  // stop requested
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<std::packaged_task<DecodeResult()>> m_tasks;
    std::jthread m_thread;  // last: it starts after, and is joined before, the rest
};

Worker& SharedWorker() {
    static Worker worker;
    return worker;
}

}  // namespace

std::shared_future<DecodeResult> CreativeLoader::Decode(Creative creative, std::filesystem::path assetDirectory) {
    std::packaged_task<DecodeResult()> task(
        [creative = std::move(creative), assetDirectory = std::move(assetDirectory)] {
            return DecodeNow(creative, assetDirectory);
        });
    std::shared_future<DecodeResult> result = task.get_future().share();
    SharedWorker().Post(std::move(task));
    return result;
}

}  // namespace adnet
