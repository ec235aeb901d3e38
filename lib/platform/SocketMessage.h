// The header of one socket message (sendmsg, recvmsg) over a single buffer,
// with the peer's address and the room for control messages. The header
// points to all three: they must outlive it.
#pragma once

#include <cstddef>

#include <sys/socket.h>

template <class Address, std::size_t ControlSize>
msghdr socketMessage(Address& address, iovec& part, char (&control)[ControlSize]) {
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = ControlSize;
    return message;
}
