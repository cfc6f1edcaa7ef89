#!/usr/bin/perl
# Clients that misbehave towards a web server on 127.0.0.1:PORT, for the web page's tests. Each
# holds its connections open for SECONDS (or until the server has closed them all) and then
# prints how many the server closed and after how long the last one went (the client that never
# reads only holds its connection).
#
#   bad_clients.pl PORT idle N SECONDS       N connections that send nothing
#   bad_clients.pl PORT no-line-end SECONDS  one request of 1 MiB without a line end, sent as far
#                                            as the server takes it
#   bad_clients.pl PORT no-reader SECONDS    a client with a small receive buffer that asks for
#                                            the update stream and, pipelined, for the page 2000
#                                            times, and never reads
use strict;
use warnings;
use IO::Socket::INET;
use IO::Select;
use Socket qw(SOL_SOCKET SO_RCVBUF);
use Time::HiRes qw(time);

my ($port, $mode, @args) = @ARGV;
die "usage: bad_clients.pl PORT idle N SECONDS | no-line-end SECONDS | no-reader SECONDS\n"
  unless defined $mode;
$SIG{PIPE} = 'IGNORE';
my $start = time;

sub connect_one {
  my (%options) = @_;
  my $socket = IO::Socket::INET->new(PeerAddr => '127.0.0.1', PeerPort => $port, Proto => 'tcp')
    or return undef;
  setsockopt($socket, SOL_SOCKET, SO_RCVBUF, $options{rcvbuf}) if $options{rcvbuf};
  $socket->blocking(0);
  return $socket;
}

# Sends as much of TEXT as the connection takes within SECONDS; returns the bytes sent.
sub send_some {
  my ($socket, $text, $seconds) = @_;
  my ($sent, $until) = (0, time + $seconds);
  my $select = IO::Select->new($socket);
  while ($sent < length $text && time < $until) {
    next unless $select->can_write(0.1);
    my $n = syswrite($socket, $text, 65536, $sent);
    last unless defined $n && $n > 0;
    $sent += $n;
  }
  return $sent;
}

my @sockets;
my $seconds;
if ($mode eq 'idle') {
  my $count = $args[0];
  $seconds = $args[1];
  for (1 .. $count) {
    my $socket = connect_one();
    push @sockets, $socket if $socket;
  }
} elsif ($mode eq 'no-line-end') {
  $seconds = $args[0];
  my $socket = connect_one() or die "no connection\n";
  my $sent = send_some($socket, 'GET /' . ('A' x (1 << 20)), 2);
  print "sent $sent bytes\n";
  push @sockets, $socket;
} elsif ($mode eq 'no-reader') {
  $seconds = $args[0];
  my $socket = connect_one(rcvbuf => 2048) or die "no connection\n";
  my $request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
    . ("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" x 2000);
  my $sent = send_some($socket, $request, 2);
  print "sent $sent bytes\n";
  push @sockets, $socket;
} else {
  die "bad_clients.pl: unknown mode $mode\n";
}
$| = 1;
print scalar(@sockets), " connected\n";

# The client that never reads only holds its connection.
if ($mode eq 'no-reader') {
  sleep 0.2 while time < $start + $seconds;
  exit 0;
}

# Waits for the server to close them: a connection is closed once a read gives end of file or an
# error (anything the server sent before is read and dropped only now).
my %open = map { $_ => $_ } @sockets;
my $last_closed = 0;
my $until = $start + $seconds;
while (%open && time < $until) {
  my @ready = IO::Select->new(values %open)->can_read(0.2);
  for my $socket (@ready) {
    my $n = sysread($socket, my $buffer, 65536);
    next if defined $n && $n > 0;
    next if !defined $n && $!{EAGAIN};
    delete $open{$socket};
    $last_closed = time - $start;
  }
}
printf "%d of %d closed by the server, the last after %.1f s\n", @sockets - keys %open,
  scalar @sockets, $last_closed;
