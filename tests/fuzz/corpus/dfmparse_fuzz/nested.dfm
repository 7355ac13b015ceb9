object A: TB
  X = ((((((1))))))
  Y = < item Z = < item W = (1) end > end >
end
