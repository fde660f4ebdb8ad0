#pragma once

// Work in numbered pieces shared by the calling thread and up to three others.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Each piece in [0, quanti) is handed once to a worker made by `fabbrica` on its thread:
// void(size_t pezzo). The first error of any thread stops the others and is thrown here, after
// every thread has ended.
template <class Fabbrica> void InPezzi(size_t quanti, Fabbrica fabbrica)
{
    if (quanti == 0)
        return;
    std::atomic<size_t> prossimo{0};
    std::mutex guasto;
    std::exception_ptr errore;
    const auto lavoro = [&] {
        try {
            auto pezzo = fabbrica();
            for (size_t i; (i = prossimo++) < quanti;)
                pezzo(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(guasto);
            if (!errore)
                errore = std::current_exception();
            prossimo = quanti;
        }
    };
    const size_t aiutanti =
        std::min<size_t>({quanti - 1, 3, size_t(std::max(1u, std::thread::hardware_concurrency()) - 1)});
    std::vector<std::thread> fili;
    for (size_t i = 0; i < aiutanti; ++i)
        fili.emplace_back(lavoro);
    lavoro();
    for (std::thread &t : fili)
        t.join();
    if (errore)
        std::rethrow_exception(errore);
}
