// The system services an action uses, handed to whoever runs actions: the
// program gives the Linux ones, a test its fakes.
#pragma once

class DatagramSocket;
class EchoPinger;
class NameResolver;
class NeighbourResolver;
class UpProbe;

struct NetworkServices {
    NameResolver& names;
    NeighbourResolver& neighbours;
    EchoPinger& pinger;
    DatagramSocket& udp;
    UpProbe& upProbe;
};
