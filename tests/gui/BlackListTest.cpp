// Tests of the blacklist window.
