// The service started by a socket, as systemd starts it, and its end when idle.
#include <gtest/gtest.h>
