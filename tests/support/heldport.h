#pragma once

// A loopback port this process holds without listening on it. Connections to it are refused, and
// while the object lives no other process can be handed the port: tests run side by side under
// ctest -j, so a port closed again "to be free" may be another test's simulator a moment later.
//
// The socket is bound with SO_REUSEPORT, as cpp-httplib binds its servers: it can join the port of
// a simulator that still listens there (and keep the port once that simulator stops), and a new
// simulator can start on the port while it is held. Header-only, plain POSIX.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class HeldPort final
{
public:
    // Holds `port`, or a fresh port the system hands out when it is 0.
    explicit HeldPort(int port = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        const int yes = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t length = sizeof address;
        if (::setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0 ||
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            Release();
            return;
        }
        m_port = ntohs(address.sin_port);
    }
    ~HeldPort() { Release(); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    bool Held() const { return m_fd >= 0; }
    int Port() const { return m_port; }

    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};
