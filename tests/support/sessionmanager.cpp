// A session manager for the real-desktop test, speaking the X session
// management protocol (XSMP) through libSM: it prints the address clients
// connect to, and at every SIGUSR1 asks each client to save itself for a
// logout that allows interaction, its data as well as its state. What the clients answer goes, one line per
// message, into the log file it is given:
//   interact-request, interact-done cancel=<0|1>, save-yourself-done success=<0|1>, closed
// It ends at SIGTERM.
//   sessionmanager <log file>

#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <vector>

namespace {

// Set in the signal handlers and read by main's loop, hence volatile and sig_atomic_t.
volatile std::sig_atomic_t g_logoutRequested = 0;
volatile std::sig_atomic_t g_ending = 0;
std::FILE *g_log = nullptr;
// Clients that a logout request goes to, from newClient until they close or their connection
// breaks.
std::vector<SmsConn> g_clients;
// Accepted connections, which main polls. An entry must go before its connection is closed, or the
// next round would poll a freed one.
std::vector<IceConn> g_connections;

// A format may hold one %d for value; without one the argument is ignored. Each line is flushed,
// so a reader of the log sees it at once.
void note(const char *format, int value = -1)
{
    std::fprintf(g_log, format, value);
    std::fputc('\n', g_log);
    std::fflush(g_log);
}

// Serves both SmsInitialize and the listeners, so a test client needs no authority entry.
Bool acceptAnyHost(char *)
{
    return True;
}

Status registerClient(SmsConn connection, SmPointer, char *previousId)
{
    // The callback owns previousId. It is dropped, so a client that brings an old id gets a new
    // one as well.
    std::free(previousId);
    char *id = SmsGenerateClientID(connection);
    const Status status = SmsRegisterClientReply(connection, id);
    std::free(id);
    return status;
}

void interactRequest(SmsConn connection, SmPointer, int)
{
    note("interact-request");
    // Granted at once: clients do not take turns, so two may have dialogs open together.
    SmsInteract(connection);
}

void interactDone(SmsConn connection, SmPointer, Bool cancelShutdown)
{
    note("interact-done cancel=%d", cancelShutdown ? 1 : 0);
    if (cancelShutdown)
        SmsShutdownCancelled(connection);
}

// Does nothing, but has to exist because newClient sets its bit in the mask.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void saveYourselfPhase2Request(SmsConn connection, SmPointer)
{
    SmsSaveYourselfPhase2(connection);
}

void saveYourselfDone(SmsConn, SmPointer, Bool success)
{
    note("save-yourself-done success=%d", success ? 1 : 0);
}

void closeConnection(SmsConn connection, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    // Fetched first, since SmsCleanUp frees the SmsConn it is read from.
    IceConn ice = SmsGetIceConnection(connection);
    g_clients.erase(std::remove(g_clients.begin(), g_clients.end(), connection), g_clients.end());
    g_connections.erase(std::remove(g_connections.begin(), g_connections.end(), ice), g_connections.end());
    SmsCleanUp(connection);
    // Without this, IceCloseConnection could negotiate with the other side instead of closing.
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    note("closed");
}

// The callback owns the array and its properties. None are kept, which is why getProperties
// answers with an empty list.
void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

// The names and their array belong to the callback too.
void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn connection, SmPointer)
{
    SmsReturnProperties(connection, 0, nullptr);
}

Status newClient(SmsConn connection, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    // Runs when a client starts XSMP on an accepted ICE connection. A callback added below needs
    // its bit in the mask as well.
    g_clients.push_back(connection);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
            | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
            | SmsGetPropertiesProcMask;
    // The manager_data members stay unset, as none of these callbacks uses its SmPointer.
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Opened for appending, so an earlier run's lines stay in the log.
    if (argc != 2 || !(g_log = std::fopen(argv[1], "a"))) {
        std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
        return 2;
    }
    // The handlers only set flags, because neither libSM nor stdio may be called from a signal
    // handler. The loop below does the work.
    std::signal(SIGUSR1, [](int) { g_logoutRequested = 1; });
    std::signal(SIGTERM, [](int) { g_ending = 1; });

    char error[256] = {};
    // Registers XSMP with the ICE library, so it comes before any connection is accepted.
    if (!SmsInitialize("mirvo-test", "1.0", newClient, nullptr, acceptAnyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
    char *address = IceComposeNetworkIdList(count, listeners);
    // Printed only once the listeners are open, and flushed, so whoever reads the line can connect
    // straight away.
    std::printf("%s\n", address);
    std::fflush(stdout);
    std::free(address);

    while (!g_ending) {
        if (g_logoutRequested) {
            // Cleared before the requests go out, so that a SIGUSR1 arriving meanwhile starts
            // another round. Several signals before this point make one round.
            g_logoutRequested = 0;
            for (SmsConn client : g_clients)
                SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
        }
        // Listeners come first, then the connections in the order of g_connections: with two
        // listeners, connection 0 is watched[2]. The loops below rely on this.
        std::vector<pollfd> watched;
        for (int i = 0; i < count; ++i)
            watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn connection : g_connections)
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        // After 100 ms without events, or when a signal interrupts poll, the flags are looked at
        // again.
        if (poll(watched.data(), watched.size(), 100) <= 0)
            continue;
        // The connections polled, before any that is accepted below joins them.
        const std::vector<IceConn> connections = g_connections;
        for (int i = 0; i < count; ++i) {
            if (!(watched[i].revents & POLLIN))
                continue;
            IceAcceptStatus accepted;
            IceConn connection = IceAcceptConnection(listeners[i], &accepted);
            if (!connection)
                continue;
            IceConnectStatus status;
            // The ICE handshake takes several messages, which are processed here until the
            // connection is accepted or fails.
            while ((status = IceConnectionStatus(connection)) == IceConnectPending)
                IceProcessMessages(connection, nullptr, nullptr);
            if (status == IceConnectAccepted)
                g_connections.push_back(connection);
            else
                IceCloseConnection(connection);
        }
        // Walks the copy, because closeConnection may remove entries from g_connections during
        // IceProcessMessages.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (watched[count + i].revents & (POLLIN | POLLHUP)) {
                // On an I/O error the client went without a closing message, so the cleanup of
                // closeConnection is done here, and no "closed" is logged.
                if (IceProcessMessages(connections[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                    // A copy again, as the body erases from g_clients.
                    for (SmsConn client : std::vector<SmsConn>(g_clients)) {
                        if (SmsGetIceConnection(client) == connections[i]) {
                            g_clients.erase(std::remove(g_clients.begin(), g_clients.end(), client), g_clients.end());
                            SmsCleanUp(client);
                        }
                    }
                    g_connections.erase(std::remove(g_connections.begin(), g_connections.end(), connections[i]),
                                        g_connections.end());
                    IceSetShutdownNegotiation(connections[i], False);
                    IceCloseConnection(connections[i]);
                }
            }
        }
    }
    // Also closes the listening sockets.
    IceFreeListenObjs(count, listeners);
    return 0;
}
