#!/usr/bin/perl
# A port on this machine that never answers a connection, as a network printer that is off:
# prints the port, then holds it until killed.
#   perl silent_port.pl [ADDRESS]   (127.0.0.1 unless given; ::1 for IPv6)
# It listens with a backlog of none and fills the backlog itself with connections it never
# accepts. Linux then drops every further SYN to the port without a reply (the accept queue is
# full: no SYN-ACK, no reset, whatever tcp_abort_on_overflow says, which acts only on a
# handshake's last ACK), so a connection waits out its own time-out as it would for an address
# where nothing answers, and no packet leaves the machine. It checks that this is so before it
# prints the port, and fails instead where a connection is answered or refused.
use strict;
use warnings;
use Socket qw(:addrinfo SOCK_STREAM SOL_SOCKET SO_ERROR);
use Fcntl qw(F_GETFL F_SETFL O_NONBLOCK);
use Errno qw(EINPROGRESS);

my $address = shift // '127.0.0.1';
my ($error, $local) =
  getaddrinfo($address, 0, {flags => AI_NUMERICHOST, socktype => SOCK_STREAM});
die "silent_port: $address: $error\n" if $error;

socket(my $listener, $local->{family}, SOCK_STREAM, 0) or die "silent_port: socket: $!\n";
bind($listener, $local->{addr}) or die "silent_port: bind $address: $!\n";
listen($listener, 0) or die "silent_port: listen: $!\n";
my $port = (getnameinfo(getsockname($listener), NI_NUMERICHOST | NI_NUMERICSERV))[2];
my ($portError, $target) = getaddrinfo($address, $port,
  {flags => AI_NUMERICHOST | AI_NUMERICSERV, socktype => SOCK_STREAM});
die "silent_port: $portError\n" if $portError;

# Starts a connection to the port; whether it is made within 200 ms ("made"), refused or reset
# ("refused"), or still waiting ("waiting").
sub try_connect {
  my ($socket) = @_;
  socket($$socket, $target->{family}, SOCK_STREAM, 0) or die "silent_port: socket: $!\n";
  fcntl($$socket, F_SETFL, fcntl($$socket, F_GETFL, 0) | O_NONBLOCK);
  return 'made' if connect($$socket, $target->{addr});
  return 'refused' unless $! == EINPROGRESS;
  my $writable = '';
  vec($writable, fileno($$socket), 1) = 1;
  return 'waiting' unless select(undef, $writable, undef, 0.2);
  return unpack('i', getsockopt($$socket, SOL_SOCKET, SO_ERROR)) == 0 ? 'made' : 'refused';
}

my @held;
for (1 .. 8) {
  my $socket;
  my $outcome = try_connect(\$socket);
  die "silent_port: a connection to a full backlog was refused here\n" if $outcome eq 'refused';
  if ($outcome eq 'waiting') {
    close $socket;
    $| = 1;
    print "$port\n";
    close STDOUT;
    select(undef, undef, undef, undef) while 1;
  }
  push @held, $socket;
}
die "silent_port: every connection was taken; a full backlog does not hold them off here\n";
