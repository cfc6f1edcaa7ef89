#!/usr/bin/perl
# Clients that misbehave towards a web server on 127.0.0.1:PORT, for the web page's tests, from the
# source address FROM (default 127.0.0.1; another 127.0.0.x stands for another computer of the
# shop: Linux connects from 127.0.0.1 unless told). Their requests name the server as
# "127.0.0.1:PORT".
#
#   bad_clients.pl [--from FROM] PORT idle N SECONDS     N connections that send nothing
#   bad_clients.pl [--from FROM] PORT streams N SECONDS  N update streams that read what comes
#   bad_clients.pl [--from FROM] PORT no-line-end SECONDS  one request of 1 MiB without a line
#                                            end, sent as far as the server takes it
#   bad_clients.pl [--from FROM] PORT no-reader SECONDS  a client with a small receive buffer
#                                            that asks for the update stream and, pipelined, for
#                                            the page 2000 times, and never reads
#   bad_clients.pl [--from FROM] PORT big-head BYTES  a request with a header of BYTES bytes,
#                                            sent as far as the server takes it in 10 s, then its
#                                            answer read
#   bad_clients.pl [--from FROM] PORT flood N  N connections one after the other, each sending a
#                                            request and closing at once
#
# idle, streams and no-line-end hold their connections for SECONDS (or until the server has closed
# them all) and then print how many the server closed and after how long the last one went;
# streams also print how many got a stream (200) and how many were refused (503); the client that
# never reads only holds its connection. big-head prints "sent all N bytes" (or "sent K of N
# bytes", when the server closed or reset the connection first) and ", answer: STATUS LINE" or
# ", answer: none (ERROR)".
use strict;
use warnings;
use IO::Socket::INET;
use IO::Select;
use Socket qw(SOL_SOCKET SO_RCVBUF);
use Time::HiRes qw(time);

my $from = '127.0.0.1';
if (@ARGV && $ARGV[0] eq '--from') {
  shift @ARGV;
  $from = shift @ARGV;
}
my ($port, $mode, @args) = @ARGV;
die "usage: bad_clients.pl [--from ADDRESS] PORT MODE ARGUMENT...\n" unless defined $mode;
$SIG{PIPE} = 'IGNORE';
$| = 1;
my $start = time;
my $host = "127.0.0.1:$port";

sub connect_one {
  my (%options) = @_;
  my $socket = IO::Socket::INET->new(
    PeerAddr => '127.0.0.1', PeerPort => $port, LocalAddr => $from, Proto => 'tcp')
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

if ($mode eq 'big-head') {
  my $socket = connect_one() or die "no connection\n";
  my $request = "GET / HTTP/1.1\r\nHost: $host\r\nX-Big: " . ('x' x $args[0]) . "\r\n\r\n";
  my $sent = send_some($socket, $request, 10);
  my ($answer, $error) = ('', '');
  my $select = IO::Select->new($socket);
  while ($select->can_read(5)) {
    my $n = sysread($socket, my $buffer, 65536);
    if (!defined $n) { $error = "$!"; last; }
    last if $n == 0;
    $answer .= $buffer;
  }
  print $sent == length $request ? "sent all $sent bytes" : "sent $sent of " . length($request) . " bytes";
  if ($answer =~ /^(HTTP\/1\.1 [^\r\n]*)/) {
    print ", answer: $1\n";
  } else {
    print ", answer: none (", ($error || 'closed'), ")\n";
  }
  exit 0;
}
if ($mode eq 'flood') {
  my $made = 0;
  for (1 .. $args[0]) {
    my $socket = connect_one() or next;
    syswrite($socket, "GET / HTTP/1.1\r\nHost: $host\r\n\r\n");
    close $socket;
    ++$made;
  }
  print "$made connections\n";
  exit 0;
}

my @sockets;
my $seconds;
my %answers;  # streams: how many got each status
if ($mode eq 'idle') {
  my $count = $args[0];
  $seconds = $args[1];
  for (1 .. $count) {
    my $socket = connect_one();
    push @sockets, $socket if $socket;
  }
} elsif ($mode eq 'streams') {
  my $count = $args[0];
  $seconds = $args[1];
  for (1 .. $count) {
    my $socket = connect_one() or next;
    send_some($socket, "GET /events HTTP/1.1\r\nHost: $host\r\nAccept: text/event-stream\r\n\r\n", 2);
    push @sockets, $socket;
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
  my $request = "GET /events HTTP/1.1\r\nHost: $host\r\n\r\n"
    . ("GET / HTTP/1.1\r\nHost: $host\r\n\r\n" x 2000);
  my $sent = send_some($socket, $request, 2);
  print "sent $sent bytes\n";
  push @sockets, $socket;
} else {
  die "bad_clients.pl: unknown mode $mode\n";
}
print scalar(@sockets), " connected\n";

# The client that never reads only holds its connection.
if ($mode eq 'no-reader') {
  sleep 0.2 while time < $start + $seconds;
  exit 0;
}

# Waits for the server to close them: a connection is closed once a read gives end of file or an
# error. What the server sent is read as it comes; for a stream, its status line counts.
my %open = map { $_ => $_ } @sockets;
my %received;
my $last_closed = 0;
my $until = $start + $seconds;
while (%open && time < $until) {
  my @ready = IO::Select->new(values %open)->can_read(0.2);
  for my $socket (@ready) {
    my $n = sysread($socket, my $buffer, 65536);
    if (defined $n && $n > 0) {
      $received{$socket} .= $buffer if length($received{$socket} // '') < 64;
      next;
    }
    next if !defined $n && $!{EAGAIN};
    delete $open{$socket};
    $last_closed = time - $start;
  }
}
if ($mode eq 'streams') {
  for my $socket (@sockets) {
    my ($status) = ($received{$socket} // '') =~ /^HTTP\/1\.1 (\d+)/;
    $answers{$status // 'none'}++;
  }
  print join(', ', map { "$answers{$_} $_" } sort keys %answers), "\n";
}
printf "%d of %d closed by the server, the last after %.1f s\n", @sockets - keys %open,
  scalar @sockets, $last_closed;
