# Sourced by our scripts before they do anything: -h or --help as the first argument prints the
# script's opening comment (what it does, its arguments) and exits, so asking never starts a build.
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,/^[^#]/{/^#/{s/^# \{0,1\}//;p}}' "$0"
  exit 0
fi
