#!/usr/bin/perl
# Reads Wine's trace of ReportEventW from a program's standard error (WINEDEBUG with fixme+advapi
# and +eventlog) and prints the events reported, in the order they were: for each, its ID (as
# traced, "0x400003e8"), its type (information, warning or error), the number of its strings and
# the strings in UTF-8, each field ended by a NUL byte. Exit 1, with why, on a trace it cannot
# read whole.
#
# Wine's advapi32 keeps no events; for each call it prints, on the calling thread, the call's
# arguments on the advapi channel (fixme class): the source, the type (4 information, 2 warning,
# 1 error), the category, the event ID, the user, the number of strings, the data's size and
# three pointers,
#   0114:fixme:advapi:ReportEventW (CAFE4242,0x0004,0x0000,0x400003e8,00000000,0x0002,...): stub
# and then each string on a line of its own on the eventlog channel, in the class of the type
# (trace for information, warn for a warning, err for an error), as Wine's debug strings are:
# quoted, with \\ \" \n \r \t and \XXXX (four hex digits) for the other characters outside
# ASCII, cut after about 300 characters with "..." after the closing quote:
#   0114:trace:eventlog:ReportEventW L"Sharp drawer 2"
use strict;
use warnings;

binmode STDOUT, ':encoding(UTF-8)';
my %types = ('0x0004' => 'information', '0x0002' => 'warning', '0x0001' => 'error');
my %pending;  # thread => the event whose strings are still to come
my @events;

sub decode {
  my ($quoted) = @_;
  my %escapes = ('\\' => '\\', '"' => '"', 'n' => "\n", 'r' => "\r", 't' => "\t");
  $quoted =~ s/\\([0-9a-fA-F]{4}|[\\"nrt])/length($1) == 4 ? chr(hex($1)) : $escapes{$1}/ge;
  return $quoted;
}

while (my $line = <>) {
  $line =~ s/\r?\n$//;
  if ($line =~ /^([0-9a-f]+):fixme:advapi:ReportEventW \(([^)]*)\)/) {
    my ($thread, @arguments) = ($1, split(/,/, $2));
    my $event = {id => $arguments[3], type => $types{$arguments[1]} // $arguments[1],
                 count => hex($arguments[5]), strings => []};
    push @events, $event;
    $pending{$thread} = $event if $event->{count} > 0;
  } elsif ($line =~ /^([0-9a-f]+):(?:trace|warn|err):eventlog:ReportEventW (.*)$/) {
    my ($thread, $text) = ($1, $2);
    my $event = $pending{$thread} or die "a string without its event: $line\n";
    $text =~ /^L"(.*)"$/ or die "a string cut short or not quoted: $line\n";
    push @{$event->{strings}}, decode($1);
    delete $pending{$thread} if @{$event->{strings}} == $event->{count};
  }
}
die "an event without all its strings\n" if %pending;
for my $event (@events) {
  print join('', map { "$_\0" } $event->{id}, $event->{type}, $event->{count}, @{$event->{strings}});
}
