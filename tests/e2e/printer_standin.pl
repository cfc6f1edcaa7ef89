#!/usr/bin/perl
# A receipt printer with a cash drawer on its drawer connector, for the drawer's state:
#   perl printer_standin.pl PORT STATEFILE CONNLOG [LEVEL]
# listens on 127.0.0.1:PORT, prints the port once it takes connections, and serves until killed.
#   perl printer_standin.pl - STATEFILE CONNLOG [LEVEL]
# serves its standard input and output instead, one line as one connection (a printer on a COM
# port, with socat between the line and this script).
#
# Each real-time status request for the printer (DLE EOT 1: 10 04 01) is answered at once with the
# printer's status byte, 0001x010: bits 1 and 4 set, bits 0, 3 (online), 5, 6 and 7 clear, and bit
# 2 the level of the drawer connector's pin 3. STATEFILE says the drawer's state, read at each
# request: "open" (the drawer is open), "silent" (the printer takes the requests and answers none,
# as one that has hung) or anything else, or no file (the drawer is closed). LEVEL says pin 3's
# level while the drawer is open: "high" (the default) or "low"; the other level while closed.
# Every other byte (the drawer kick ESC p m t1 t2, whose pulse bytes may be 0x10 too) is taken and
# not answered.
#
# CONNLOG gets a line per connection once it ends: how long it was open in whole milliseconds,
# a blank, and the bytes it brought in hex ("-" for none), e.g. "2 100401". A connection still
# open when the script is ended gets its line then, with " unclosed" after it.
use strict;
use warnings;
use IO::Handle;
use IO::Select;
use IO::Socket::IP;
use Time::HiRes qw(time);

my ($port, $stateFile, $connLog, $level) = @ARGV;
die "usage: printer_standin.pl PORT|- STATEFILE CONNLOG [high|low]\n"
  unless defined $connLog && ($port eq '-' || $port =~ /^\d+$/);
$level //= 'high';
die "printer_standin: LEVEL is high or low, not $level\n" unless $level =~ /^(high|low)$/;

open(my $log, '>>', $connLog) or die "printer_standin: $connLog: $!\n";
$log->autoflush(1);

# The drawer's state as STATEFILE says it now.
sub drawer_state {
  open(my $in, '<', $stateFile) or return 'closed';
  my $text = <$in> // '';
  $text =~ s/\s+\z//;
  return $text eq 'open' || $text eq 'silent' ? $text : 'closed';
}

# The status byte for DLE EOT 1 with the drawer as it is; undef while the printer is silent.
sub printer_status {
  my $state = drawer_state();
  return undef if $state eq 'silent';
  my $pinHigh = ($state eq 'open') == ($level eq 'high');
  return chr(0x12 | ($pinHigh ? 0x04 : 0));
}

# A connection: its handles, when it began, what it brought and what of it is still unparsed.
sub new_connection {
  my ($in, $out) = @_;
  return {in => $in, out => $out, began => time, bytes => '', pending => ''};
}

sub log_connection {
  my ($connection, $note) = @_;
  my $ms = int((time - $connection->{began}) * 1000);
  my $hex = length $connection->{bytes} ? unpack('H*', $connection->{bytes}) : '-';
  print $log "$ms $hex", ($note ? " $note" : ''), "\n";
}

# Takes the bytes read and answers each complete status request among them. Commands are read
# whole, so that a kick's pulse bytes are never taken for a request.
sub take {
  my ($connection, $bytes) = @_;
  $connection->{bytes} .= $bytes;
  $connection->{pending} .= $bytes;
  for (;;) {
    my $pending = $connection->{pending};
    if ($pending =~ /^\x1b\x70/) {
      last if length $pending < 5;
      substr($connection->{pending}, 0, 5, '');
    } elsif ($pending =~ /^\x10\x04/) {
      last if length $pending < 3;
      my $n = ord substr($pending, 2, 1);
      substr($connection->{pending}, 0, 3, '');
      next unless $n == 1;
      my $status = printer_status();
      syswrite($connection->{out}, $status) if defined $status;
    } elsif (length $pending == 0 || $pending eq "\x1b" || $pending eq "\x10") {
      last;
    } else {
      substr($connection->{pending}, 0, 1, '');
    }
  }
}

my %open;  # fileno of the connection's input => the connection
$SIG{TERM} = $SIG{INT} = sub {
  log_connection($_, 'unclosed') for values %open;
  exit 0;
};

my $select = IO::Select->new;
my $listener;
if ($port eq '-') {
  binmode STDIN;
  binmode STDOUT;
  $open{fileno STDIN} = new_connection(\*STDIN, \*STDOUT);
  $select->add(\*STDIN);
} else {
  $listener = IO::Socket::IP->new(LocalHost => '127.0.0.1', LocalPort => $port, Listen => 16,
    ReuseAddr => 1) or die "printer_standin: listening on 127.0.0.1:$port: $@\n";
  $select->add($listener);
  $| = 1;
  print $listener->sockport, "\n";
}

while (my @ready = $select->can_read) {
  for my $handle (@ready) {
    if (defined $listener && $handle == $listener) {
      my $socket = $listener->accept or next;
      binmode $socket;
      $open{fileno $socket} = new_connection($socket, $socket);
      $select->add($socket);
      next;
    }
    my $connection = $open{fileno $handle};
    my $read = sysread($handle, my $bytes, 4096);
    if ($read) {
      take($connection, $bytes);
      next;
    }
    # The other side closed (or reset) the connection.
    log_connection($connection);
    delete $open{fileno $handle};
    $select->remove($handle);
    close $handle;
    exit 0 if $port eq '-';
  }
}
