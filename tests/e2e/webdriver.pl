#!/usr/bin/perl
# A WebDriver client for the browser tests: one command per call, against chromedriver on
# 127.0.0.1. Strings come out as UTF-8 exactly as the browser gives them (blanks kept), anything
# else as JSON; a WebDriver error is printed to standard error with exit code 1.
#
#   webdriver.pl PORT session USER-DATA-DIR   starts headless Chromium, prints the session's id
#   webdriver.pl PORT/SESSION open URL        loads URL in the current window
#   webdriver.pl PORT/SESSION size W H        makes the current window's page W x H pixels
#   webdriver.pl PORT/SESSION eval SCRIPT     runs SCRIPT as a function body, prints what it returns
#   webdriver.pl PORT/SESSION screenshot FILE saves the current window's picture as a PNG
#   webdriver.pl PORT/SESSION window          opens a new window, prints its handle
#   webdriver.pl PORT/SESSION switch HANDLE   makes the window HANDLE the current one
#   webdriver.pl PORT/SESSION quit            ends the session and its browser
use strict;
use warnings;
use HTTP::Tiny;
use JSON::PP;
use MIME::Base64;

binmode STDOUT, ':encoding(UTF-8)';
my ($target, $command, @args) = @ARGV;
die "usage: webdriver.pl PORT[/SESSION] COMMAND [ARGUMENT ...]\n" unless defined $command;
my ($port, $session) = split m{/}, $target, 2;
my $json = JSON::PP->new->utf8->canonical;
my $http = HTTP::Tiny->new(timeout => 60);

# Sends one WebDriver command and returns its value.
sub call {
  my ($method, $path, $body) = @_;
  my $url = "http://127.0.0.1:$port/session" . (defined $session ? "/$session" : '') . $path;
  my %options = (headers => {'Content-Type' => 'application/json; charset=utf-8'});
  $options{content} = $json->encode($body) if defined $body;
  my $response = $http->request($method, $url, \%options);
  my $answer = eval { $json->decode($response->{content}) } || {};
  my $value = $answer->{value};
  if (!$response->{success}) {
    my $reason = ref $value eq 'HASH' ? "$value->{error}: $value->{message}" : $response->{content};
    die "webdriver: $command: $response->{status} $reason\n";
  }
  return $value;
}

sub show {
  my ($value) = @_;
  return unless defined $value;
  print ref $value ? JSON::PP->new->canonical->encode($value) : $value, "\n";
}

# The browser sees nothing but this machine: every name resolves to nothing except localhost and
# the loopback addresses the tests use, no proxy is asked, and none of its own services (updates,
# sync, safe browsing) run.
my @browser_arguments = (
  '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
  '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-default-apps', '--disable-extensions',
  '--disable-features=Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider',
  '--no-proxy-server', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE 127.0.0.2, EXCLUDE [::1], EXCLUDE localhost',
  '--hide-scrollbars', '--force-device-scale-factor=1', '--lang=sv-SE',
);

if ($command eq 'session') {
  my $value = call('POST', '', {capabilities => {alwaysMatch => {
    browserName => 'chrome',
    'goog:chromeOptions' => {
      binary => '/usr/bin/chromium',
      args => [@browser_arguments, "--user-data-dir=$args[0]"],
    },
  }}});
  print $value->{sessionId}, "\n";
} elsif ($command eq 'open') {
  call('POST', '/url', {url => $args[0]});
} elsif ($command eq 'size') {
  # The page gets W x H: the window's frame (which headless Chromium has too) is added.
  my ($width, $height) = ($args[0] + 0, $args[1] + 0);
  call('POST', '/window/rect', {x => 0, y => 0, width => $width, height => $height});
  my $inner = call('POST', '/execute/sync', {script => 'return [innerWidth, innerHeight];', args => []});
  call('POST', '/window/rect', {width => 2 * $width - $inner->[0], height => 2 * $height - $inner->[1]});
} elsif ($command eq 'eval') {
  my $script = $args[0];
  utf8::decode($script);
  show(call('POST', '/execute/sync', {script => $script, args => []}));
} elsif ($command eq 'screenshot') {
  my $png = call('GET', '/screenshot');
  open(my $file, '>:raw', $args[0]) or die "webdriver: $args[0]: $!\n";
  print $file decode_base64($png);
  close $file or die "webdriver: $args[0]: $!\n";
} elsif ($command eq 'window') {
  print call('POST', '/window/new', {type => 'window'})->{handle}, "\n";
} elsif ($command eq 'switch') {
  call('POST', '/window', {handle => $args[0]});
} elsif ($command eq 'quit') {
  call('DELETE', '');
} else {
  die "webdriver: unknown command $command\n";
}
