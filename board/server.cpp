/*
 * Runs the board from start to stop: prepares the store, starts the checking workers and, unless
 * workerOnly is set, the HTTP front, then sleeps until a stop signal. The schema and old leases
 * are settled through a store closed again before the workers start. One thread waits for the
 * signal, sets gStopping and wakes the workers; the main thread, joined on it, then stops the
 * front and joins the workers.
 */
#include "board/server.h"

#include <signal.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "board/confine.h"
#include "board/context.h"
#include "board/http_front.h"
#include "board/log.h"
#include "board/routes.h"
#include "board/store.h"
#include "board/workers.h"

int RunBoard(const sBoardConfig& config) {
    // Kept as a pointer: config must outlive the threads that read it.
    gConfig = &config;
    cStore::SetRankedLiveOnly(config.rankedLiveOnly);
    // Signals are taken by one thread; every other thread starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection its peer has closed then fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    {
        std::string error;
        std::unique_ptr<cStore> store = OpenStore(config.database, error);
        if (!store || !store->Migrate(error)) {
            LogEvent("store_error", {{"error", error}});
            return 1;
        }
        // A killed board's checks left their folders behind.
        const int stale = RemoveStaleCheckFolders(config.checker.tempRoot);
        if (stale > 0) LogEvent("removed_stale_check_folders", {{"count", std::to_string(stale)}});
        if (config.workers > 0 && !WritesConfined())
            LogEvent("checks_not_write_confined",
                     {{"why", "this kernel has no Landlock: checks cannot create processes, open sockets or "
                              "signal others, but may read and write where the board can"}});
        else if (config.workers > 0)
            LogEvent("checks_confined", {{"landlock_abi", std::to_string(LandlockAbi())}});
        // An embedded store is checked by this process alone: a lease left by
        // one that was killed is free at once.
        if (!IsPostgresUrl(config.database)) store->ReleaseLeases();
    }

    std::thread signalThread([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        gStopping = true;
        WakeAllWorkers();
    });

    std::vector<std::thread> workers;
    for (int i = 0; i < config.workers; ++i) workers.emplace_back(Worker, i);

    int status = 0;
    if (config.workerOnly) {
        LogEvent("started", {{"workers", std::to_string(config.workers)}});
    } else if (!config.webDir.empty() && access(config.webDir.c_str(), R_OK | X_OK) != 0) {
        LogEvent("cannot_serve_web", {{"folder", config.webDir}});
        status = 1;
    } else if (!StartHttpFront(config, BoardRoutes())) {
        status = 1;
    }
    // A failed start leaves by the same path as a stop; without this the join would wait for a
    // signal from outside. SIGTERM is blocked in that thread, so it stays pending if sigwait has
    // not begun.
    if (status != 0) pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    StopHttpFront();
    WakeAllWorkers();
    for (std::thread& w : workers) w.join();
    return status;
}
