/*
 * Turns PNG files into checked bytes and pixels on one background thread. Both CreativeLoader
 * calls wrap their work in a job for the shared Worker, which runs jobs one at a time in the order
 * posted and delivers each outcome through a shared_future; failures to read or decode travel
 * inside the Result. ShownFrames builds on this: it queues a decode for each picture at the start
 * of a show, and Get blocks on the frame asked for.
 */
#include "adnet/creative_loader.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "engine/render/texture.h"

namespace adnet {
namespace {

FrameResult DecodePicture(const std::vector<uint8_t>& bytes, const std::string& name) {
    auto image = engine::Texture::FromPngData(bytes, name);
    if (!image) return engine::Error{image.ErrorText()};
    auto frame = std::make_shared<engine::UiTexture>();
    frame->width = image.Value().Width();
    frame->height = image.Value().Height();
    frame->rgba = image.Value().Pixels();
    return std::shared_ptr<const engine::UiTexture>(std::move(frame));
}

DecodeResult DecodeNow(const Creative& creative, const std::filesystem::path& assetDirectory) {
    DecodedCreative decoded{creative, {}, {}};
    for (const std::string& picture : creative.pictures) {
        const std::filesystem::path file = assetDirectory / picture;
        auto bytes = engine::Texture::ReadPngFile(file);
        if (!bytes) return engine::Error{"damaged file: " + bytes.ErrorText()};
        // Only a banner's first picture gets here, while firstFrame is still null. Decoding it in
        // full proves it sound too; the rest take the check below, which keeps no pixels.
        if (creative.kind == CreativeKind::Banner && !decoded.firstFrame) {
            auto frame = DecodePicture(bytes.Value(), file.string());
            if (!frame) return engine::Error{"damaged file: " + frame.ErrorText()};
            decoded.firstFrame = std::move(frame.Value());
        } else if (engine::Status sound = engine::Texture::CheckPngData(bytes.Value(), file.string()); !sound) {
            return engine::Error{"damaged file: " + sound.ErrorText()};
        }
        // Moved last, as the checks above still read the bytes.
        decoded.pictures.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(bytes.Value())));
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

    template <typename T, typename Job>
    std::shared_future<T> Post(Job job) {
        auto promise = std::make_shared<std::promise<T>>();
        std::shared_future<T> result = promise->get_future().share();
        {
            std::lock_guard lock(m_mutex);
            m_tasks.emplace_back([promise, job = std::move(job)] { promise->set_value(job()); });
        }
        m_wake.notify_one();
        return result;
    }

private:
    void Run(std::stop_token stop) {
        while (true) {
            std::packaged_task<void()> task;
            {
                std::unique_lock lock(m_mutex);
                // A stop ends the wait too, but the loop returns only once the queue is empty, so
                // jobs already posted at exit still run before the join.
                m_wake.wait(lock, stop, [&] { return !m_tasks.empty(); });
                if (m_tasks.empty()) return;  // stop requested
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Run with the lock released, so Post does not wait for a decode to end.
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<std::packaged_task<void()>> m_tasks;
    std::jthread m_thread;  // last: it starts after, and is joined before, the rest
};

Worker& SharedWorker() {
    static Worker worker;
    return worker;
}

}  // namespace

std::shared_future<DecodeResult> CreativeLoader::Decode(Creative creative, std::filesystem::path assetDirectory) {
    return SharedWorker().Post<DecodeResult>(
        [creative = std::move(creative), assetDirectory = std::move(assetDirectory)] {
            return DecodeNow(creative, assetDirectory);
        });
}

std::shared_future<FrameResult> CreativeLoader::DecodeFrame(EncodedPicture picture, std::string name) {
    return SharedWorker().Post<FrameResult>(
        [picture = std::move(picture), name = std::move(name)] { return DecodePicture(*picture, name); });
}

ShownFrames::ShownFrames(const DecodedCreative& creative) {
    // Pairs each picture's bytes with its path, which names it in errors, and stops at the shorter
    // list.
    for (size_t i = 0; i < creative.pictures.size() && i < creative.creative.pictures.size(); ++i)
        m_frames.push_back(CreativeLoader::DecodeFrame(creative.pictures[i], creative.creative.pictures[i]));
}

std::shared_ptr<const engine::UiTexture> ShownFrames::Get(int index) const {
    if (index < 0 || index >= static_cast<int>(m_frames.size())) return nullptr;
    const std::shared_future<FrameResult>& frame = m_frames[static_cast<size_t>(index)];
    // The first get waits until the worker is done; a shared_future can be read again, as a
    // looping video does. A failed decode gives null, as does an index out of range.
    return frame.get() ? frame.get().Value() : nullptr;
}

}  // namespace adnet
